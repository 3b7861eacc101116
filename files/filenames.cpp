/*
 * Holds the one definition of each buffer filenames.h declares extern, so all includers share it.
 */
#include "files/filenames.h"

char gFileName[kFileNameSize] = "";
char gImexFileName[kFileNameSize] = "";
char gPictureFileName[kFileNameSize] = "";
char gEclipseFileName[kFileNameSize] = "";
char gSectionDataFileName[kFileNameSize] = "";
