// The batch tool through a Qt header of the Qt realisation.
#include "platform/qt/services_qt.h"
