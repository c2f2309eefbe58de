#include "core/quit_key.h"

#include "core/program_end.h"

namespace quon {

void quit_popup(void* /*context*/) {
  end_program(0);
}

}  // namespace quon
