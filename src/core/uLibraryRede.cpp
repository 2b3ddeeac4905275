// The program's version, the local address, and the download and unpacking steps of the self-update.
#include "uLibrary.h"

#include "Instalacao.h"
#include <limits>

#include <memory>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <quazip.h>
#include <quazipfile.h>
#include <QTimer>
#include <QUrl>

// The version of the build, from the project's version in CMakeLists.txt.
#ifndef ZELIMO_VERSAO
#error "ZELIMO_VERSAO is set by the build from the project's version"
#endif

QString VersaoExecutavel() {
    return QStringLiteral(ZELIMO_VERSAO);
}

QString IPLocal() {
    for (const QHostAddress &endereco : QNetworkInterface::allAddresses())
        if (endereco.protocol() == QAbstractSocket::IPv4Protocol && !endereco.isLoopback())
            return endereco.toString();
    return QStringLiteral("127.0.0.1");
}

namespace {

qint64 LimiteInstalacao(const char *chave, qint64 padrao) {
    bool ok = false;
    const qint64 valor = LeInstalacao(QString::fromLatin1(chave)).trimmed().toLongLong(&ok);
    return ok && valor > 0 ? valor : padrao;
}

} // namespace

bool BaixaArquivoURL(const QString &url, const QString &arquivo) {
    try {
        const QUrl endereco(url);
        if (!endereco.isValid() || endereco.isRelative()) return false;
        const qint64 prazo = LimiteInstalacao(Instalacao::DOWNLOAD_TEMPO_MAXIMO, 600) * 1000;
        const qint64 tamanhoMaximo = LimiteInstalacao(Instalacao::DOWNLOAD_TAMANHO_MAXIMO, 512) * 1024 * 1024;
        QNetworkAccessManager rede;
        rede.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkRequest pedido(endereco);
        // Every download reads the server: the update files must never come from a stored copy.
        pedido.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        pedido.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        pedido.setTransferTimeout(cTempoMaximoDownload);
        // Written whole or not at all: a broken download leaves the previous file as it was.
        QSaveFile destino(arquivo);
        if (!destino.open(QIODevice::WriteOnly)) return false;
        std::unique_ptr<QNetworkReply> resposta(rede.get(pedido));
        bool recusado = false;
        QEventLoop espera;
        auto desiste = [&] {
            recusado = true;
            resposta->abort();
        };
        QObject::connect(resposta.get(), &QNetworkReply::readyRead, &espera, [&] {
            const QByteArray parte = resposta->readAll();
            if (destino.size() + parte.size() > tamanhoMaximo || destino.write(parte) != parte.size()) desiste();
        });
        QObject::connect(resposta.get(), &QNetworkReply::finished, &espera, &QEventLoop::quit);
        QTimer limite;
        limite.setSingleShot(true);
        QObject::connect(&limite, &QTimer::timeout, &espera, desiste);
        limite.start(static_cast<int>(std::min<qint64>(prazo, std::numeric_limits<int>::max())));
        if (!resposta->isFinished()) espera.exec(QEventLoop::ExcludeUserInputEvents);
        const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (recusado || resposta->error() != QNetworkReply::NoError ||
            (status != 0 && (status < 200 || status > 299)))
            return false;
        const QByteArray resto = resposta->readAll();
        if (destino.size() + resto.size() > tamanhoMaximo || destino.write(resto) != resto.size()) return false;
        return destino.commit();
    } catch (const std::exception &) {
        return false;
    }
}

void LimpaCacheInternet() {
    // Downloads go through a network manager of their own with no disk or memory cache and always read the
    // network, so there is no stored copy to purge.
}

namespace {

// The entry's path inside the folder, or an empty text when the entry would leave it (absolute paths, drive
// letters, "..").
QString CaminhoDentroDaPasta(const QDir &pasta, QString nome) {
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (nome.isEmpty() || nome.startsWith(QLatin1Char('/')) ||
        (nome.size() > 1 && nome.at(1) == QLatin1Char(':')))
        return QString();
    const QString raiz = QDir::cleanPath(pasta.absolutePath());
    const QString destino = QDir::cleanPath(raiz + QLatin1Char('/') + nome);
    if (!destino.startsWith(raiz + QLatin1Char('/'))) return QString();
    return destino;
}

} // namespace

bool ExtraiZip(const QString &arquivoZip) {
    try {
        QuaZip zip(arquivoZip);
        if (!zip.open(QuaZip::mdUnzip)) return false;
        const QDir pasta = QFileInfo(arquivoZip).absoluteDir();
        // Every entry is checked before anything is written, so a package with a stray entry writes nothing.
        const QStringList nomes = zip.getFileNameList();
        if (zip.getZipError() != 0) return false;
        for (const QString &nome : nomes)
            if (CaminhoDentroDaPasta(pasta, nome).isEmpty()) return false;
        for (bool mais = zip.goToFirstFile(); mais; mais = zip.goToNextFile()) {
            const QString nome = zip.getCurrentFileName();
            const QString destino = CaminhoDentroDaPasta(pasta, nome);
            if (destino.isEmpty()) return false;
            if (nome.endsWith(QLatin1Char('/')) || nome.endsWith(QLatin1Char('\\'))) {
                if (!QDir().mkpath(destino)) return false;
                continue;
            }
            if (!QDir().mkpath(QFileInfo(destino).absolutePath())) return false;
            QuaZipFile entrada(&zip);
            if (!entrada.open(QIODevice::ReadOnly)) return false;
            const QByteArray conteudo = entrada.readAll();
            entrada.close();
            if (entrada.getZipError() != 0) return false;
            QSaveFile saida(destino);
            if (!saida.open(QIODevice::WriteOnly)) return false;
            saida.write(conteudo);
            if (!saida.commit()) return false;
        }
        return zip.getZipError() == 0;
    } catch (const std::exception &) {
        return false;
    }
}
