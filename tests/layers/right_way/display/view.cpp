// Includes of lower levels only, and Qt-free headers of the Qt realisation.
#include "display/view.h"
#include "model/state.h"
#include "platform/qt/picture_qt.h"
#include <vector>
