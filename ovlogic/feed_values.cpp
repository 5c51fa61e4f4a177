/*
 * Converts nutrient contents by multiplying each by a fixed factor.
 */
#include "ovlogic/feed_values.h"

namespace Ovlogic {

double GETRUWEIWIT(double nitrogen) { return nitrogen * 6.25; }

double GETFOSFOR(double phosphate) { return phosphate * 0.4364; }

}  // namespace Ovlogic
