// A read-only statement of the fiscal file writers on the till database, its values bound as parameters,
// and the text their fields carry.
#pragma once

#include "DBClient.h"
#include "Provider.h"
#include "SqlExpr.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <QStringList>

// A text field of the tax files: control characters (line breaks, tabs) become blanks, so that no field
// breaks its line, and a character the file's single-byte code page lacks is the "?" the file will carry
// (one for a whole surrogate pair), so that a field's width in characters is its width in the file.
inline QString TextoDeCampo(const QString &texto) {
    QString r = FromAnsi(ToAnsi(texto));
    for (QChar &ch : r)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) ch = QLatin1Char(' ');
    return r;
}

// The fixed-width fields of the tax files. Every field keeps its width: a text is cut and blank-padded on
// the right; a number is its digits alone, zero-padded on the left and, when longer, its last digits (a
// counter wraps as the printer's does); a tax registration (CNPJ, CPF, state or city registration) goes
// without the dots, dashes and slashes a shop types, the state's "ISENTO" kept as a text.
inline QString CampoTexto(const QString &texto, int tamanho) {
    return CompletaEspacos(TextoDeCampo(texto).left(tamanho), 1, tamanho);
}
inline QString CampoDigitos(const QString &texto, int tamanho) {
    return StrZero(SomenteNumeros(texto), tamanho).right(tamanho);
}
inline QString CampoNumero(double valor, int tamanho, const char *formato = "0.00") {
    return CampoDigitos(FormatFloat(QLatin1String(formato), valor), tamanho);
}
inline QString CampoInscricao(const QString &texto, int tamanho) {
    QString limpo;
    for (const QChar ch : texto)
        if (ch.isLetterOrNumber()) limpo += ch;
    return CampoTexto(limpo, tamanho);
}

struct TConsultaFiscal {
    TSQLQuery Q;
    explicit TConsultaFiscal(const QStringList &sql) {
        Q.SQLConnection = gConexaoPrincipal;
        for (const QString &l : sql)
            Q.SQL().Add(l);
    }
    TConsultaFiscal &Data(const char *nome, TDateTime d) {
        Q.ParamByName(QLatin1String(nome))->SetAsDate(DateOf(d));
        return *this;
    }
    TConsultaFiscal &Texto(const char *nome, const QString &t) {
        Q.ParamByName(QLatin1String(nome))->SetAsString(t);
        return *this;
    }
    TConsultaFiscal &Inteiro(const char *nome, int v) {
        Q.ParamByName(QLatin1String(nome))->SetAsInteger(v);
        return *this;
    }
    TSQLQuery &Abre() {
        Q.Open();
        return Q;
    }
};

// The row(s) a statement with :pID reads on the main connection, held in the field list of the dataset that
// stamped them, so a digest walks the same fields in the same order and kinds whatever order the table
// keeps its columns in.
struct TRegistroCarimbado {
    TSQLQuery Q;
    TDataSetProvider Dsp;
    TClientDataSet Cds;
    TRegistroCarimbado(const char *sql, TClientDataSet *modelo, int id);
};
