#include "timing/timing.h"

OptionChoices Choices;
