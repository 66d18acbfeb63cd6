#include "logfiles/logfiles.h"

SessionNames Names;
