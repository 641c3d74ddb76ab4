/*
 * Gives the apply status its JSON text, the name the page receives.
 */
#include "commands/perks/perk_records.hpp"

namespace pravik::json {

bj::value Writer<perks::ApplyStatus>::write(perks::ApplyStatus status) {
  switch (status) {
    case perks::ApplyStatus::created:
      return "created";
    case perks::ApplyStatus::edited:
      return "edited";
    case perks::ApplyStatus::skipped:
      return "skipped";
    case perks::ApplyStatus::nofreeslot:
      return "nofreeslot";
  }
  // Reached only by a value that is none of the enumerators.
  return nullptr;
}

}  // namespace pravik::json
