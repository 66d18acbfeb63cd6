// choices.cpp — the option choices the clock and the texts follow.
#include "timing/timing.h"

OptionChoices Choices;
