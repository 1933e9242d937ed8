#pragma once
// Code run at every wake of the control loop or of the display tick, a
// hundred times a second each for as long as the program runs. The compiler
// puts it in a section of its own that the linker keeps together, so an idle
// wake touches a few pages of code rather than one or two in every file it
// passes through: on a virtual machine each page first touched after a sleep
// costs a walk of two page tables.
#define EVERY_WAKE [[gnu::hot]]
