#pragma once
// The business-rule library: everything a caller may use, for those that use much of it.

#include "ovlogic/article_language.h"
#include "ovlogic/basis_settings.h"
#include "ovlogic/call_off.h"
#include "ovlogic/checks.h"
#include "ovlogic/day_names.h"
#include "ovlogic/group_accounts.h"
#include "ovlogic/library.h"
#include "ovlogic/report_texts.h"
#include "ovlogic/windows.h"
#include "ovlogic/reservations.h"
#include "ovlogic/sales_sub_lines.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/work_files.h"
