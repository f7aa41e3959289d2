// Compiles the CLAP layout checks for another processor (see CMakeLists.txt).
#include "clap_abi.h"
