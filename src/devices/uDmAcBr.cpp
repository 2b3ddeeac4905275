/*
 * Begins with a NullFiscalPrinter; destruction clears DmAcBr only if it points here.
 */
#include "uDmAcBr.h"

TDmAcBr *DmAcBr = nullptr;

TDmAcBr::TDmAcBr() : ACBrECF1(std::make_unique<NullFiscalPrinter>()) {}

TDmAcBr::~TDmAcBr() {
    if (DmAcBr == this) DmAcBr = nullptr;
}
