// LeakSanitizer: fontconfig, loaded by Qt for the fonts, keeps its configuration and font
// patterns until FcFini(), which Qt never calls at exit; those blocks are reported as leaks.
// Only fontconfig's own allocations are excused. Include once in each window test program.
#pragma once

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
