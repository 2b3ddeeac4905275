// The terminal object's scale: one driver for the process, set from the [BALANCA] settings on activation.
#include "Balanca.h"
#include "uFuncoesPAFECF.h"

namespace {

TBalanca &Balanca() {
    static TBalanca balanca;
    return balanca;
}

// The time-out of one reading.
constexpr int cTempoLeitura = 2000;

} // namespace

bool TFuncoesPAF::AtivarBalancaCaixa() {
    try {
        TBalanca::TConfig config;
        config.Modelo = gModeloBal;
        config.Porta = gPortaBal;
        config.Ajuste = AjustePorta(gPortaBal);
        config.Parity = gParity;
        config.StopBits = gStopBits;
        config.DataBits = gDataBits;
        config.BaudRate = gBaudRate;
        // No handshake, whatever [BALANCA] HANDSHAKE says.
        return Balanca().Ativar(config);
    } catch (const std::exception &) {
        return false;
    }
}

double TFuncoesPAF::CapturarPesoBalanca() {
    return Balanca().LePeso(cTempoLeitura);
}

void TFuncoesPAF::FinalizaLeitura() {
    Balanca().Desativar();
}
