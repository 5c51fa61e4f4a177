#pragma once
// The sales targets (VERKOOPDOEL): the form of one year's target of one subject (a customer, a
// region, a country or a brand), the turnover and margin to reach month by month. Callers
// leave the target row (for a change, delete or view) and the subject's own record in the
// buffers, set GLOBALREQUEST and read GLOBALRESPONSE afterwards (see ovlogic/windows.h); a new
// target's subject field is primed by the caller's list.

#include <cstdint>
#include <string>
#include <string_view>

#include "ovbase/dictionary/code_tables.h"
#include "runtime/core/decimal.h"
#include "runtime/ui/kit/call.h"

namespace rt::ui {
struct FormDecl;
}

namespace ovcodes {

// The form for `year` (the highest year the caller's list shows, 0: none) and `dimension`
// ("REL", "RAY", "LND", "MRK"; compared in upper case, anything else counts as "REL"), with the
// caption from the subject's buffer. Without arguments: the last ones given on this thread.
rt::ui::FormDecl verkoopdoel_form(rt::ui::Request request, std::int16_t year, std::string_view dimension);
rt::ui::FormDecl verkoopdoel_form();

// The caption of the form in `request` for the subject in the buffers.
std::string verkoopdoel_caption(rt::ui::Request request, std::string_view dimension);

// The year a new target starts with: the one after `year`, or this calendar year for 0.
std::int16_t verkoopdoel_new_year(std::int16_t year);

// A month's margin from its turnover at `percent`: turnover / 100 x percent, in exact decimals,
// rounded to a whole number with halves away from zero.
std::int64_t verkoopdoel_margin(std::int64_t turnover, const rt::Decimal& percent);

// The automatic margins of the target in the buffer: nothing unless its flag is set; a
// percentage of 0 becomes 1.00 first.
void verkoopdoel_recalculate();

}  // namespace ovcodes

// The form: insert (1), change (2), delete (3), view (6).
void UpdateVerkoopDoel(std::int16_t year, std::string_view dimension);
