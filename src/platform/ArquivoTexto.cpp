/*
 * Writes a text file line by line through a QSaveFile: the constructor opens it, Linha encodes and
 * appends, and Conclui commits what was written.
 */
#include "ArquivoTexto.h"

#include "Paths.h"
#include "SysUtils.h"
#include "Win1252.h"

#include <QSaveFile>

TArquivoTexto::TArquivoTexto(const QString &nome)
    : FArquivo(std::make_unique<QSaveFile>(FindFile(NativePath(nome)))), FNome(nome) {
    if (!FArquivo->open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Não foi possível criar o arquivo ") + FNome);
}

TArquivoTexto::~TArquivoTexto() = default;

void TArquivoTexto::Linha(const QString &texto) {
    const QByteArray bytes = ToAnsi(texto) + "\r\n";
    // A short write fails like an error does, so FLinhas counts only lines accepted whole.
    if (FArquivo->write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo ") + FNome);
    ++FLinhas;
}

void TArquivoTexto::Conclui() {
    if (!FArquivo->commit()) throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo ") + FNome);
}
