#pragma once
// The article entry wizard: a new article with its prices in one pass.

void UpdateArtikelWizard();
