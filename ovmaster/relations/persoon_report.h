#pragma once
// The contact persons printed or written to a worksheet: the options window and the run.

#include <cstdint>
#include <string_view>

namespace ovlogic {
struct TableReport;
}
namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovmaster {

// The options window; its choices start anew each time it opens.
rt::ui::PrintOptionsDecl persoon_preset();
// The run over the persons, as ReportPersoon takes its options.
ovlogic::TableReport persoon_report(std::string_view order, std::string_view selection, bool company);

}  // namespace ovmaster

// The options; "OK" runs ReportPersoon with them.
void PresetPersoon();
// order: A V F B Z P N; selection: I D C P; company: the relation's data too; output: P or E.
void ReportPersoon(std::string_view order, std::string_view selection, std::uint8_t company, std::string_view output);
