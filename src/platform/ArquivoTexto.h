// The text files the fiscal writers hand to the tax authority's tools: Windows-1252 bytes, CR LF line ends,
// written under a temporary name and put in place only when complete, so a failure never leaves a
// truncated file that looks finished (nor touches an older file of the same name).
#pragma once

#include <memory>
#include <QString>

class QSaveFile;

class TArquivoTexto {
public:
    // The name may be in the system's Windows form. EInOutError when the file cannot be created.
    explicit TArquivoTexto(const QString &nome);
    ~TArquivoTexto(); // without Conclui nothing reaches the name
    TArquivoTexto(const TArquivoTexto &) = delete;
    TArquivoTexto &operator=(const TArquivoTexto &) = delete;

    void Linha(const QString &texto); // the text and CR LF
    int Linhas() const { return FLinhas; }
    // Puts the complete file in place; EInOutError when it cannot.
    void Conclui();

private:
    std::unique_ptr<QSaveFile> FArquivo;
    QString FNome;
    int FLinhas = 0;
};
