// The terminal settings file ArqVerifica.ini: every key, its field and its default in one table.
#include "uFuncoesPAFECF.h"

#include "RawPrinter.h"

#include "IniFiles.h"
#include "Instalacao.h"
#include "Paths.h"
#include "ProtectedStorage.h"
#include "uLibrary.h"
#include "uTextoINI.h"

#include <variant>

namespace {

using TCampo = std::variant<std::monostate, QString TFuncoesPAF::*, int TFuncoesPAF::*, bool TFuncoesPAF::*,
                            double TFuncoesPAF::*>;
using TPadrao = std::variant<QString, int, bool, double>;

// How a key is kept: a plain field, or one of the keys with a rule of its own.
enum class TRegra { Campo, Serial, GT, Modelo, ChavePrivada, IPServidor };

// One key of the file. Regra chooses the branch in LeArquivoINI and GravaArqINI; for plain fields
// the type of the member behind Campo then chooses how the text is converted.
struct TChaveINI {
    const char *Secao;
    const char *Chave;
    TRegra Regra;
    // Empty (monostate) for a key kept outside the object; LeCampo and GravaCampo do nothing for
    // such an entry.
    TCampo Campo;
    // Must hold exactly the member's type, because LeCampo takes it with std::get, which throws on
    // another one: a double field needs 0.0, not 0. It is used only for the rules Campo and
    // Modelo; the others bring their own default in LeArquivoINI.
    TPadrao Padrao;
};

using P = TFuncoesPAF;
// Must stay above cChaves: both are built at start-up in the order of their definitions, and the
// table copies this value.
const QString Vazio;

// In the order the writer writes them.
const TChaveINI cChaves[] = {
    {"PAFECF", "Serial", TRegra::Serial, &P::gSerial, Vazio},
    {"PAFECF", "GTECF", TRegra::GT, &P::gGT, Vazio},
    {"PAFECF", "Modelo", TRegra::Modelo, &P::gModeloECF, 0},
    {"PAFECF", "Porta", TRegra::Campo, &P::gPortaECF, Vazio},
    {"PAFECF", "BaudRate", TRegra::Campo, &P::gBaudRateECF, 9600},
    {"PAFECF", "CAIXA", TRegra::Campo, &P::gCaixa, Vazio},
    {"PAFECF", "PATHMENUFISCAL", TRegra::Campo, &P::gPathArqMenu, Vazio},
    {"FORMAPAGTO", "DINHEIRO", TRegra::Campo, &P::gDINHEIRO, Vazio},
    {"FORMAPAGTO", "CARTAO", TRegra::Campo, &P::gCARTAO, Vazio},
    {"FORMAPAGTO", "CHEQUE", TRegra::Campo, &P::gCHEQUE, Vazio},
    {"FORMAPAGTO", "NP", TRegra::Campo, &P::gNP, Vazio},
    {"FORMAPAGTO", "CARNE", TRegra::Campo, &P::gCARNE, Vazio},
    {"FORMAPAGTO", "BOLETO", TRegra::Campo, &P::gBOLETO, Vazio},
    {"FORMAPAGTO", "OUTROS", TRegra::Campo, &P::gOUTROS, Vazio},
    {"BALANCA", "MODELO", TRegra::Campo, &P::gModeloBal, 0},
    {"BALANCA", "HANDSHAKE", TRegra::Campo, &P::gHandShake, 0},
    {"BALANCA", "PARITY", TRegra::Campo, &P::gParity, 0},
    {"BALANCA", "STOPBITS", TRegra::Campo, &P::gStopBits, 0},
    {"BALANCA", "DATABITIS", TRegra::Campo, &P::gDataBits, 0},
    {"BALANCA", "BAUDRATE", TRegra::Campo, &P::gBaudRate, 0},
    {"BALANCA", "PORTASERIAL", TRegra::Campo, &P::gPortaBal, Vazio},
    {"BALANCA", "DIGITOVERIFICADOR", TRegra::Campo, &P::gDigito, Vazio},
    {"BALANCA", "NUMDIGITOSCODIGO", TRegra::Campo, &P::gNumDigito, 5},
    {"TEF", "TEF", TRegra::Campo, &P::gTEF, false},
    {"TEF", "PathTEFDial", TRegra::Campo, &P::gPathTEFDial, QStringLiteral("C:\\Tef_Dial\\")},
    {"TEF", "PathTECBAN", TRegra::Campo, &P::gPathTECBAN, QStringLiteral("C:\\Tef_Disk\\")},
    {"TEF", "PathHiperTEF", TRegra::Campo, &P::gPathHiperTEF, Vazio},
    {"TEF", "NumCartoes", TRegra::Campo, &P::gCartoes, 0},
    {"TEF", "CER", TRegra::Campo, &P::sContaCER, 0},
    {"TEF", "VIAS", TRegra::Campo, &P::sTEFViaUnica, true},
    {"TEF", "CARTAOQUALI", TRegra::Campo, &P::sCartaoQuali, true},
    {"TEF", "TIPOTEF", TRegra::Campo, &P::sTipoTef, 0},
    {"TEF", "VERESTADOECF", TRegra::Campo, &P::gVerEstadoECF, true},
    {"TEF", "USAR_POS", TRegra::Campo, &P::gUsarPOS, 0},
    // Bounds of the card-payment exchange's waits, in seconds, and the software house of the ADM request.
    {"TEF", "ESPERA_STATUS", TRegra::Campo, &P::gEsperaStatusTEF, 10},
    {"TEF", "ESPERA_RESPOSTA", TRegra::Campo, &P::gEsperaRespostaTEF, 120},
    {"TEF", "SOFTWAREHOUSE", TRegra::Campo, &P::gSoftwareHouseTEF, QStringLiteral("0000000000")},
    {"RSA", "CHAVEPUB", TRegra::Campo, &P::gChavePub, Vazio},
    {"RSA", "CHAVEPRIV", TRegra::ChavePrivada, &P::gChavePriv, Vazio},
    {"GERAL", "DAVPV", TRegra::Campo, &P::gDAVPV, false},
    {"GERAL", "POSTO", TRegra::Campo, &P::gPosto, false},
    {"GERAL", "RESTAURANTE", TRegra::Campo, &P::gRestaurante, false},
    {"GERAL", "DECIMAIS", TRegra::Campo, &P::gDecimais, 2},
    {"GERAL", "MFDDLL", TRegra::Campo, &P::gMFDDLL, false},
    {"GERAL", "RETIRADA", TRegra::Campo, &P::Retirada, 0.0},
    {"GERAL", "MENSAGEMPROMO", TRegra::Campo, &P::gMensPromocional,
     QStringLiteral("Obrigado pela compra e Volte sempre!")},
    {"GERAL", "SINCCOMANDA", TRegra::Campo, &P::gSincComanda, false},
    {"GERAL", "VERECFITEM", TRegra::Campo, &P::gVerECFItem, false},
    {"GERAL", "CUPOM_PROMOCIONAL", TRegra::Campo, &P::gCupomPromo, false},
    {"GERAL", "MINPROMO", TRegra::Campo, &P::gMinPromocional, 0.0},
    {"GERAL", "CONSULTACLI", TRegra::Campo, &P::gConsultaCli, 0},
    {"GERAL", "IMPRESSORA", TRegra::Campo, &P::gImpressora, Vazio},
    {"GERAL", "IMPRESSORA_MODEL", TRegra::Campo, &P::gModelImpTer, 0},
    {"GERAL", "MENSAGEMCONTINGENCIA", TRegra::Campo, &P::gMensContigencia, false},
    {"GERAL", "CONEXAO_IMPRESSORA", TRegra::Campo, &P::gConexaoImp, Vazio},
    {"GERAL", "MOTIVORETIRADA", TRegra::Campo, &P::gMotRetirada, false},
    {"GERAL", "CANCNFCEEMITIDA", TRegra::Campo, &P::gCancNFCeEmitida, false},
    {"GERAL", "IMPRIMIRNFCEAUTOMATICA", TRegra::Campo, &P::gImprimirNFCe, true},
    // Seconds a printing road waits on a printer or the print server before it gives up.
    {"GERAL", "TEMPO_IMPRESSORA", TRegra::Campo, &P::gTempoImpressora, 30},
    {"GERAL", "IP_SERVIDOR", TRegra::IPServidor, std::monostate{} /* the global gIPServidor */, Vazio},
};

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
    // With 1 decimal, for example, the mask stays as it was, while LeArquivoINI still sets
    // gFormatoDec to "0.0".
    default:
        return atual;
    }
}

// Integers and booleans whose text is no integer read as their default.
int LeInteiro(TIniFile &ini, const QString &secao, const QString &chave, int padrao) {
    bool ok = false;
    // The key is read with an empty default, so a missing key and an unreadable one take the same
    // way out: "" and "1,5" both fail toInt and give padrao, while " 12 " is trimmed and gives 12.
    const int valor = Trim(ini.ReadString(secao, chave, QString())).toInt(&ok);
    return ok ? valor : padrao;
}

// Floats are written with the decimal comma; a point is taken as well.
double LeReal(TIniFile &ini, const QString &secao, const QString &chave, double padrao) {
    QString texto = Trim(ini.ReadString(secao, chave, QString()));
    double valor = 0;
    if (TryStrToFloat(texto, valor)) return valor;
    // Second attempt, only for a text without a comma: "2.5" becomes "2,5" and reads as 2.5. A
    // text that has a comma and still failed is not guessed at and gives the default.
    if (!texto.contains(QLatin1Char(',')) &&
        TryStrToFloat(texto.replace(QLatin1Char('.'), QLatin1Char(',')), valor))
        return valor;
    return padrao;
}

void LeCampo(TFuncoesPAF &paf, TIniFile &ini, const TChaveINI &c) {
    const QString secao = QString::fromLatin1(c.Secao), chave = QString::fromLatin1(c.Chave);
    // The type of the member decides how the text is read. A boolean is read as an integer, so any
    // number other than 0 is true, and a word such as "true" is no integer and gives the default.
    std::visit(
        [&](auto campo) {
            if constexpr (!std::is_same_v<decltype(campo), std::monostate>) {
                using T = std::remove_reference_t<decltype(paf.*campo)>;
                const T padrao = std::get<T>(c.Padrao);
                if constexpr (std::is_same_v<T, QString>)
                    paf.*campo = ini.ReadString(secao, chave, padrao);
                else if constexpr (std::is_same_v<T, int>)
                    paf.*campo = LeInteiro(ini, secao, chave, padrao);
                else if constexpr (std::is_same_v<T, bool>)
                    paf.*campo = LeInteiro(ini, secao, chave, padrao ? 1 : 0) != 0;
                else
                    paf.*campo = LeReal(ini, secao, chave, padrao);
            }
        },
        c.Campo);
}

void GravaCampo(TFuncoesPAF &paf, TIniFile &ini, const TChaveINI &c) {
    const QString secao = QString::fromLatin1(c.Secao), chave = QString::fromLatin1(c.Chave);
    // The counterpart of LeCampo, and the two must change together: booleans are written as 1 or 0
    // because they are read back as integers, and floats in the form LeReal tries first.
    std::visit(
        [&](auto campo) {
            if constexpr (!std::is_same_v<decltype(campo), std::monostate>) {
                using T = std::remove_reference_t<decltype(paf.*campo)>;
                if constexpr (std::is_same_v<T, QString>)
                    ini.WriteString(secao, chave, paf.*campo);
                else if constexpr (std::is_same_v<T, int>)
                    ini.WriteString(secao, chave, IntToStr(paf.*campo));
                else if constexpr (std::is_same_v<T, bool>)
                    ini.WriteString(secao, chave, paf.*campo ? QStringLiteral("1") : QStringLiteral("0"));
                else
                    ini.WriteString(secao, chave, FloatToStr(paf.*campo));
            }
        },
        c.Campo);
}

QString VinculoChavePrivada() {
    // Sealing and unsealing must be given the same text, so the file, section and key named here
    // have to stay as they are for keys already stored to open.
    return VinculoIni(QStringLiteral("ArqVerifica.ini"), QStringLiteral("RSA"), QStringLiteral("CHAVEPRIV"));
}

// The private key is kept sealed. A value that does not unseal (another installation's key) stays as stored,
// so writing the file back loses nothing.
QString AbreChavePrivada(const QString &gravado) {
    try {
        return Desprotege(gravado, VinculoChavePrivada());
    } catch (const Exception &) {
        return gravado;
    }
}

QString SelaChavePrivada(const QString &chave) {
    // A key that AbreChavePrivada could not open is still in its sealed form here and goes back
    // unchanged; sealing it again would wrap it twice. An empty key stays empty.
    if (chave.isEmpty() || EhProtegido(chave)) return chave;
    return Protege(chave, VinculoChavePrivada());
}

} // namespace

QString TFuncoesPAF::ArquivoINI() {
    return FindFile(ProgramFolder() + cArqVerifica);
}

QString TFuncoesPAF::AjustePorta(const QString &porta) {
    // The port's name is itself the key: " COM3 " looks up COM3 in [PORTAS], and a port without an
    // entry gives an empty text. The file is opened at each call, so a changed entry counts from
    // the next use on.
    return TIniFile(ArquivoINI()).ReadString(QStringLiteral("PORTAS"), porta.trimmed(), {}).trimmed();
}

void TFuncoesPAF::LeArquivoINI() {
    // A missing file reads as though every key were absent: the defaults of the table.
    TIniFile ini(ArquivoINI());
    for (const TChaveINI &c : cChaves) {
        const QString secao = QString::fromLatin1(c.Secao), chave = QString::fromLatin1(c.Chave);
        // There is no default branch, so a new TRegra value needs a case here and in GravaArqINI,
        // or its keys are passed over.
        switch (c.Regra) {
        case TRegra::Campo:
        case TRegra::Modelo:
            LeCampo(*this, ini, c);
            break;
        case TRegra::Serial:
            // Undoes the writing in reverse order: GravaArqINI encrypts and then escapes, so the
            // escapes are removed first. Criptografa is called in both directions with the same
            // key.
            gSerial = Trim(Criptografa(DesescapaTextoINI(ini.ReadString(secao, chave, Vazio)), cChaveSenha));
            break;
        case TRegra::GT:
            gGT = Criptografa(DesescapaTextoINI(Trim(ini.ReadString(secao, chave, Vazio))), cChaveSenha);
            break;
        case TRegra::ChavePrivada:
            gChavePriv = AbreChavePrivada(ini.ReadString(secao, chave, Vazio));
            break;
        case TRegra::IPServidor:
            // When the file lacks the key, the address comes from the installation's settings. It
            // goes to a global and not to a member, which is why the table has no field for it.
            gIPServidor = ini.ReadString(secao, chave, LeInstalacao(QStringLiteral("IP_SERVIDOR")));
            break;
        }
    }
    // 2 decimals give "0.00"; a negative number counts as 0 and gives "0.".
    gFormatoDec = QStringLiteral("0.") + QString(qMax(0, gDecimais), QLatin1Char('0'));
    gMascaraDec = MascaraDecimais(gDecimais, gMascaraDec);
    // Seconds become milliseconds, so 30 gives 30000. Zero or a negative number falls back to 30
    // seconds, so the setting cannot switch the limit off.
    RawPrinter::DefineTempoMaximo(gTempoImpressora > 0 ? gTempoImpressora * 1000 : 30000);
}

void TFuncoesPAF::GravaArqINI(const QString &pSerial, const QString &pTotalizador, const QString &,
                              int pModeloECF) {
    // Serial, total and model are taken from the arguments, and the object's own fields keep their
    // old values until LeArquivoINI runs again. All the other keys are written from the fields, so
    // the file must have been read before; otherwise fields that were never loaded would replace
    // the stored settings.
    TIniFile ini(ArquivoINI());
    for (const TChaveINI &c : cChaves) {
        const QString secao = QString::fromLatin1(c.Secao), chave = QString::fromLatin1(c.Chave);
        switch (c.Regra) {
        case TRegra::Campo:
            GravaCampo(*this, ini, c);
            break;
        case TRegra::Serial:
            ini.WriteString(secao, chave, EscapaTextoINI(Criptografa(pSerial, cChaveSenha)));
            break;
        case TRegra::GT:
            ini.WriteString(secao, chave, EscapaTextoINI(Criptografa(pTotalizador, cChaveSenha)));
            break;
        // Reading treats the model as a plain field; the separate rule exists because here the
        // value comes from the argument.
        case TRegra::Modelo:
            ini.WriteString(secao, chave, IntToStr(pModeloECF));
            break;
        case TRegra::ChavePrivada:
            ini.WriteString(secao, chave, SelaChavePrivada(gChavePriv));
            break;
        case TRegra::IPServidor:
            // An address that came from the installation's settings is written as well, and from
            // then on the file's own key takes precedence.
            ini.WriteString(secao, chave, gIPServidor);
            break;
        }
    }
    ini.UpdateFile();
}

void TFuncoesPAF::ZeraContadorCER() {
    sContaCER = 0;
    // Only this key is written. GravaArqINI would rewrite the whole table and would need the
    // serial and the total, which are not at hand here.
    TIniFile ini(ArquivoINI());
    ini.WriteString(QStringLiteral("TEF"), QStringLiteral("CER"), IntToStr(sContaCER));
    ini.UpdateFile();
}

void TFuncoesPAF::IncrementaContadorCER() {
    // Counts on from the value in memory, not from the file, so LeArquivoINI must have loaded it:
    // 7 read at the start is stored as 8. The new count is saved at once and so outlives a
    // restart.
    ++sContaCER;
    TIniFile ini(ArquivoINI());
    ini.WriteString(QStringLiteral("TEF"), QStringLiteral("CER"), IntToStr(sContaCER));
    ini.UpdateFile();
}
