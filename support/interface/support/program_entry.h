// The program's start. The system's entry point (main; wmain on Windows, in
// support/<system>/program/) prepares the process and calls ProgramMain,
// which the program defines, with its arguments as UTF-8 text on Windows and
// as the system gives them elsewhere.
#pragma once

namespace bmpfx {

int ProgramMain(int argc, char** argv);

}  // namespace bmpfx
