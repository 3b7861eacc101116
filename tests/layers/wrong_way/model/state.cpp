// A model file that reaches up into the display.
#include "display/view.h"
