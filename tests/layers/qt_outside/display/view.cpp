// A display file that includes Qt.
#include <QImage>
