// The terminal settings file ArqVerifica.ini.
#include "uFuncoesPAFECF.h"

namespace {

// Money masks by number of decimals; other values leave the mask as it was.
QString MascaraDecimais(int decimais, const QString &atual) {
    switch (decimais) {
    case 2:
        return QStringLiteral("###,###,###,##0.00");
    case 3:
        return QStringLiteral("###,###,###,###0.000");
    case 4:
        return QStringLiteral("###,###,###,####0.0000");
    case 5:
        return QStringLiteral("###,###,###,#####0.00000");
    default:
        return atual;
    }
}

} // namespace

void TFuncoesPAF::LeArquivoINI() {
    gBaudRateECF = 9600;
    gNumDigito = 5;
    gPathTEFDial = QStringLiteral("C:\\Tef_Dial\\");
    gPathTECBAN = QStringLiteral("C:\\Tef_Disk\\");
    sTEFViaUnica = true;
    sCartaoQuali = true;
    gVerEstadoECF = true;
    gDecimais = 2;
    gMensPromocional = QStringLiteral("Obrigado pela compra e Volte sempre!");
    gImprimirNFCe = true;
    gFormatoDec = QStringLiteral("0.") + QString(gDecimais, QLatin1Char('0'));
    gMascaraDec = MascaraDecimais(gDecimais, gMascaraDec);
}
