// pellucor: the desktop program. Takes no arguments; everything happens in its window.
#include "shell/shell.h"

int main() {
  return static_cast<int>(pellucor::RunProgram());
}
