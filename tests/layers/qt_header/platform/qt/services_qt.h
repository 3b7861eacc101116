// A header of the Qt realisation that includes Qt.
#pragma once
#include <QCursor>
