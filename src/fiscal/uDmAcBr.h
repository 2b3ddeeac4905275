// The data module of the device, fiscal-printer, invoice and PIX components. Created first by the main block
// and kept for the process; it has no start-up work of its own. Here it holds what start-up sets.
#pragma once

#include "FiscalPrinter.h"

#include <memory>
#include <QString>

// SSL library choices of the invoice component.
enum class TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomDelphiSoap, libWinCrypt };

// The invoice component, as far as start-up configures it.
struct TACBrNFeConfiguracoes {
    TSSLLib SSLLib = TSSLLib::libNone;
};

class TDmAcBr {
public:
    TDmAcBr();
    ~TDmAcBr();
    TDmAcBr(const TDmAcBr &) = delete;
    TDmAcBr &operator=(const TDmAcBr &) = delete;

    // The SSL-library choice as the connection module reads it: kept as written, and the invoice component
    // set to the library of that name (an unknown name leaves it as it is).
    void BibliotecaSSL(const QString &valor);

    std::unique_ptr<FiscalPrinter> ACBrECF1; // never given a model; the terminal object gets it handed down
    TACBrNFeConfiguracoes ACBrNFe1;
    QString sDLL; // the SSL library choice, [CRIPTOGRAFIA] SSLLIB of ConfigZel.ini
};

extern TDmAcBr *DmAcBr;
