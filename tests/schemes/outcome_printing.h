/*
 * Prints an Outcome as words, found through the enum's own namespace, and falls back to the number
 * for a value that matches no enumerator.
 */
#pragma once
// Readable outcomes in failure messages.

#include <ostream>

#include "schemes/schemes.h"

namespace schemes {

inline std::ostream& operator<<(std::ostream& out, Outcome outcome) {
  switch (outcome) {
    case Outcome::passed: return out << "passed";
    case Outcome::invalid_check_digit: return out << "invalid check digit";
    case Outcome::invalid_characters: return out << "invalid characters";
  }
  return out << "outcome " << static_cast<int>(outcome);
}

}  // namespace schemes
