#include "core/quit_key.h"

#include "core/program_end.h"

void quit_popup(void* /*context*/) {
  end_program(0);
}
