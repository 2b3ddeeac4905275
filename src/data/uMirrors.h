// Program-wide copies of the company's CONFIG row. Only CarregaDadosEmpresa writes them; until its first call
// after login they hold these initial values (empty texts, zeros, False).
#pragma once

#include <QString>

extern int gTipoEmpresa;
extern double gIndiceTijolo, gIndiceIsopor, gIndiceOutros;
extern int gGrupoPadrao;
extern int gTipoComissao;
extern double gMargemLucro; // default margin of new products
extern int gTipoCalcPerc;   // price-from-margin rule: 0 mark-up, 1 margin on the price
extern QString gZelEditarCli;
extern QString gRazaoSocial;
extern QString gEstoqueNegativo;
extern QString gConfLancCaixa;
extern QString gPermitirValorNegativo;
extern QString gNumZelSeq;
extern QString gAtualizarPreco;
extern QString gControlarEstComp;
extern int gDiasAgenda;
extern int gModeloZelimo;
extern QString gRatearDescItens;
extern QString gCupomDuasVias;
extern QString gTefCnpjOperadora;
extern bool gComissaoIntegralSeg, gComissaoIntegralTer, gComissaoIntegralQua, gComissaoIntegralQui,
    gComissaoIntegralSex, gComissaoIntegralSab, gComissaoIntegralDom;
