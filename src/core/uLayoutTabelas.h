// The column layouts of the till tables as the program expects them after the upgrade: for every table its
// columns in the order of the dataset that carries them (not always the physical order), with kind, width,
// the not-null and key marks. The datasets' declared field lists and the record digest walk these lists.
#pragma once

#include "DB.h"

#include <QString>
#include <span>

// Kinds of the till columns: text n (VARCHAR), fixed text n (CHAR), integer, 64-bit integer, double, single,
// time stamp, date, time, memo (text blob), binary blob, and the fixed-point numbers of a few block tables
// (NUMERIC(n,2), Tamanho = n).
enum TTipoCampo {
    tcTexto,
    tcTextoFixo,
    tcInteiro,
    tcInteiro64,
    tcDouble,
    tcSingle,
    tcTimeStamp,
    tcData,
    tcHora,
    tcMemo,
    tcBlob,
    tcNumerico,
};

// Marks of a column, combined with "|"; a column without marks may be empty, is part of its dataset and is not
// a key.
enum TMarcaColuna : unsigned {
    mcObrigatorio = 1, // must hold a value when the row is saved
    mcChave = 2,       // locates the row when it is updated or deleted
    mcSoTabela = 4,    // in the table but not a field of its dataset (written by statements only)
};

// One column: {"NOME", tcTexto, 50}, {"ID", tcInteiro, 0, mcChave}.
struct TCampoTabela {
    const char *Nome;
    TTipoCampo Tipo;
    int Tamanho = 0; // characters of text columns, digits of fixed-point ones; 0 for the others
    unsigned Marcas = 0;
    constexpr bool Obrigatorio() const { return Marcas & mcObrigatorio; }
    constexpr bool Chave() const { return Marcas & mcChave; }
    constexpr bool Dataset() const { return !(Marcas & mcSoTabela); }
};

struct TLayoutTabela {
    const char *Tabela;
    std::span<const TCampoTabela> Campos;
};

// Every till table with a layout.
std::span<const TLayoutTabela> LayoutsTabelas();

// The layout of a table (name compared without case); null when the table has none.
const TLayoutTabela *LayoutTabela(const QString &tabela);

// A column of a layout (name compared without case); null when the table has no such column.
const TCampoTabela *CampoTabela(const TLayoutTabela &layout, const QString &campo);

// The declared field list of a table's dataset: its dataset columns in order, with the data-access kinds
// (CHAR as FixedChar, NUMERIC as FMTBcd), text widths and the required and key flags. Empty for a table
// without a layout.
// The field kind a column of the layouts reads as (CHAR and VARCHAR both as String).
TFieldType TipoDoCampo(TTipoCampo tipo);

TFieldDefs CamposDataset(const QString &tabela);
