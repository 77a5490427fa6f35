#pragma once

// Vellomar.exe is a window program: started from the Start menu it opens no
// console window. Started from a console with --encode, --help or --version
// it still answers there: its output goes to the console it was started
// from, unless its output is already redirected (a pipe, a file). Nothing
// happens on other systems.

namespace vellomar {

void UseParentConsole();

} // namespace vellomar
