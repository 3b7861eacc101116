/*
 * Defines the global file-name buffers, each empty at start.
 */
#include "params/filenames.h"

char gFileName[kFileNameSize] = "";
char gImexFileName[kFileNameSize] = "";
char gPictureFileName[kFileNameSize] = "";
