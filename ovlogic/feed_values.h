#pragma once
// The figures a feed or fertiliser article's nutrient contents give: crude protein from
// nitrogen and phosphorus from phosphate, as the article form and the feed declarations show
// them beside the values entered.

namespace Ovlogic {

// Crude protein from nitrogen (both in g per kg dry matter): N x 6.25.
double GETRUWEIWIT(double nitrogen);

// Phosphorus P from phosphate P2O5 (g per kg dry matter): the mass fraction of P in P2O5,
// 0.4364.
double GETFOSFOR(double phosphate);

}  // namespace Ovlogic
