/*
 * Provides the single shared invariant culture, built from the default member values.
 */
#include "config/culture.h"

namespace Ini {

const Culture& Culture::Invariant() {
  static const Culture invariant;
  return invariant;
}

}  // namespace Ini
