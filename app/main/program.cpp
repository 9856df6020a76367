// The program as its executable (main.cpp) loads and runs it.
#include "app/MainForm.h"

extern "C" [[gnu::visibility("default")]] int DcsRunProgram() { return dcs::RunProgram(); }
