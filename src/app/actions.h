// Carrying out what a press or a key means: the effects input leaves to the shell.
#pragma once

#include "ui/input.h"

struct AppState;

void carryOut(AppState& state, const InputActions& actions);
