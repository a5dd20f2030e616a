#include <gtest/gtest.h>

#include "tests/soak/SoakRun.h"
