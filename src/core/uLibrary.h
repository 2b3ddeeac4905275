// The shared routines of the terminal: the save routine, generator ids, ad-hoc queries on the main
// connection, the error and operation logs, message boxes, the wait dialog, modal forms, and the text,
// number, date and validation utilities every screen and data module calls. Free routines with no class, as
// the system has them.
#pragma once

#include "Dialogs.h"
#include "SysUtils.h"

#include <memory>
#include <QString>
#include <utility>

// ---- Text
// ---------------------------------------------------------------------------------------------------

// The digits of the text, in order.
QString SomenteNumeros(const QString &texto);
// The digits and "X", "/", "+", "-", ".", ",", "x" of the text, in order (typed quantity-times-code entries).
QString SomenteNumerosSinais(const QString &texto);
// The trimmed text left-padded with "0" to the length; a longer text is returned trimmed.
QString StrZero(const QString &texto, int tamanho);
// Side 0 pads on the left, side 1 on the right, up to the length; any other side or a longer text: unchanged.
QString CompletaEspacos(const QString &texto, int lado, int tamanho);
QString CompletaSublinhado(const QString &texto, int lado, int tamanho);
// Every character equal to the one-character text becomes the replacement (which may be longer or empty).
QString SubstituiCaractere(const QString &texto, const QString &caractere, const QString &substituto);
// The text without the punctuation and symbols that the fiscal and server texts refuse.
QString RemoveCaracteresEspeciais(const QString &texto);

// ---- Numbers
// ------------------------------------------------------------------------------------------------

// The value with the given decimals (decimal comma), left-padded with blanks to the length (slip columns).
QString FormataNumero(int tamanho, int decimais, double valor);
// "P": (100 + percentage) / 100; "N": (100 - percentage) / 100; any other kind: 0.
double FatorPercentual(const QString &tipo, double percentual);
// Money rounding of ABNT NBR 5891 (a dropped 5 followed only by zeros keeps the last digit even), with the
// tolerance 0.00001 on what follows the 5; the result in four-decimal fixed point.
Currency ArredondaABNT(int decimais, double valor);
inline constexpr double cToleranciaABNT = 0.00001;

// ---- Dates
// --------------------------------------------------------------------------------------------------

// Days added to the clock of the system by DataAtual and HoraAtual; 0.0, nothing changes it.
extern double gDiferencaHora;
// The date part of (now + gDiferencaHora).
TDateTime DataAtual();
// The time of day of (now + gDiferencaHora).
TDateTime HoraAtual();
// The same date-time on the last day of its month.
TDateTime UltimoDiaMes(TDateTime data);
bool AnoBissexto(TDateTime data);
// A short-format date text written as "MM-DD-YYYY" (dates in server SQL texts); an unreadable text reads as
// day 0.
QString FormataDataMMDDYYYY(const QString &data);

// ---- Literals of server SQL texts
// ---------------------------------------------------------------------------

// The text itself, or "Null" when it is blank, "'" or "''".
QString ValorOuNull(const QString &texto);
// Every "," becomes "."; "0.00" for an empty text.
QString PontoDecimal(const QString &texto);

// ---- Validation
// ---------------------------------------------------------------------------------------------

// Check digits of a CNPJ or CPF written with or without "/", "-", "."; the last two characters are the check
// digits as typed. Any other non-digit raises EConvertError.
bool ValidaCNPJ(const QString &texto);
bool ValidaCPF(const QString &texto);
// Eleven digits only, not all equal, with correct check digits.
bool ValidaCPFNumeros(const QString &texto);
// Thirteen digits with a correct check digit.
bool ValidaEAN13(const QString &codigo);
// A postal code: eight digits, written plain or as 99999-999.
bool ValidaCEP(const QString &cep);

// ---- Scrambler of older stored forms
// ------------------------------------------------------------------------

// XOR of each character's low byte with the key; its own inverse for texts below code 256. It only hides
// older stored values; secrets are kept in the protected storage.
QString Criptografa(const QString &texto, quint8 chave);
// Key of the [SERVIDOR] values of ConfigZel.ini.
inline constexpr quint8 cChaveServidor = 0x5A;
// Key of the older stored user passwords and of the scrambled values of ArqVerifica.ini.
inline constexpr quint8 cChaveSenha = 0x3C;

// ---- Program, network and the self-update -----------------------------------------------------------------

// The four-number version of the build ("major.minor.release.build").
QString VersaoExecutavel();
// The first IPv4 address of the machine that is not the loopback; "127.0.0.1" when there is none.
QString IPLocal();
// Longest wait of one download, in milliseconds, with no data arriving.
inline constexpr int cTempoMaximoDownload = 60000;
// Downloads the URL into the file (never from a cache); True on a complete download with a 2xx answer.
// The file is replaced only when the whole download arrived.
bool BaixaArquivoURL(const QString &url, const QString &arquivo);
// The network layer keeps no HTTP cache, so there is nothing to purge; kept for the update steps that call
// it.
void LimpaCacheInternet();
// Extracts every entry of the ZIP file into its folder; False on any failure, or when an entry's path would
// leave the folder (then nothing is written).
bool ExtraiZip(const QString &arquivoZip);

// ---- Dialogs
// ------------------------------------------------------------------------------------------------

class QWidget;
class TfAguarde;

// The wait dialog on screen, nullptr while none exists.
extern TfAguarde *gFormAguarde;

// Yes/No box "Confirmação" with the question icon; Yes is the default button when padraoSim is set. True on
// Yes.
bool Confirma(const QString &texto, bool padraoSim);
// Box with the caption, the warning icon and an OK button.
void Aviso(const QString &titulo, const QString &texto);
// Shows (mostra set) or closes the shared wait dialog; the form, when given, is disabled while the dialog
// shows. The message panel shows only for a non-blank text. Pending messages are processed before returning.
void MostraAguarde(QWidget *form, bool mostra, const QString &texto);
// For key-press handlers: Enter on any control but a grid becomes no key, and the focus moves to the next
// control.
void EnterParaTab(QWidget *form, QChar &key);

// Creates a form of the class, shows it modally and frees it, also when showing raises. The form is the
// routine's own: the caller's form variable is not assigned (the system passes it and never reads it
// afterwards).
template <class TForm, class... TArgs> void AbreFormModal(TArgs &&...args) {
    const std::unique_ptr<TForm> form = std::make_unique<TForm>(std::forward<TArgs>(args)...);
    ShowModal(*form);
}
