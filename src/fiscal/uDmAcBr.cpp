/*
 * Creates and tears down the data module, and turns the configured SSL library name into the
 * invoice component's setting.
 */
#include "uDmAcBr.h"

#include <optional>

TDmAcBr *DmAcBr = nullptr;

TDmAcBr::TDmAcBr() : ACBrECF1(std::make_unique<NullFiscalPrinter>()) {}

TDmAcBr::~TDmAcBr() {
    // Cleared only when it points at this object, so destroying another instance leaves the global
    // pointer intact.
    if (DmAcBr == this) DmAcBr = nullptr;
}

namespace {

std::optional<TSSLLib> LibPorNome(const QString &valor) {
    struct TOpcao {
        const char *Nome;
        TSSLLib Lib;
    };
    // Names match exactly, including case: "libopenssl" finds nothing, and BibliotecaSSL then
    // keeps the current library.
    static const TOpcao cOpcoes[] = {{"libCapicom", TSSLLib::libCapicom},
                                     {"libCapicomDelphiSoap", TSSLLib::libCapicomDelphiSoap},
                                     {"libOpenSSL", TSSLLib::libOpenSSL},
                                     {"libWinCrypt", TSSLLib::libWinCrypt},
                                     {"libNone", TSSLLib::libNone}};
    for (const TOpcao &o : cOpcoes)
        if (valor == QLatin1String(o.Nome)) return o.Lib;
    return std::nullopt;
}

} // namespace

void TDmAcBr::BibliotecaSSL(const QString &valor) {
    try {
        sDLL = valor;
        if (const auto lib = LibPorNome(valor)) ACBrNFe1.SSLLib = *lib;
    } catch (const std::exception &) {
        ACBrNFe1.SSLLib = TSSLLib::libCapicomDelphiSoap;
    }
}
