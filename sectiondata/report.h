// The one box a failed section-data write shows.
#pragma once

// "Could not write the <what>\n<path>\n<reason>", caption "WARNING".
void ReportSectionWriteFailure(const char* what, const char* path, const char* reason);
