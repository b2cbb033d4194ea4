/*
 * Keeps one ProgramValues, reset in place so Program() references stay valid.
 */
#include "core/ProgramValues.h"

namespace {
ProgramValues g_program;
}

ProgramValues& Program() { return g_program; }

void ResetProgramValues() { g_program = ProgramValues{}; }
