#pragma once
// The small address forms and the delivery address lookup: a customer's own article code, a
// relation's address, a delivery address (or one-off debtor) and the lookup of delivery
// addresses.

#include "ovpick/afleveradres.h"
#include "ovpick/relatie_adres.h"
#include "ovpick/relatie_artikel.h"
