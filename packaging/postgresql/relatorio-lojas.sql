-- What the stores report to the head office (relatorio-rede = sim): one row
-- for each figure, under the store's code and the id of the batch it came
-- in; a batch sent twice is kept once. Read by
--   lumicador-catalogo relatorio --rede postgresql://matriz@SERVIDOR/lumicador
-- The stores' role may only add rows (GRANT INSERT, nothing else).
CREATE TABLE relatorio_lojas (
    loja TEXT NOT NULL,
    lote TEXT NOT NULL,
    linha INTEGER NOT NULL,
    -- batimento (the store serving), encontrados, nao_cadastrados,
    -- indisponiveis (a terminal's lookups of a day), codigo (a code not found)
    tipo TEXT NOT NULL,
    dia DATE NOT NULL,
    terminal INTEGER,
    codigo TEXT,
    quantidade BIGINT NOT NULL,
    momento TIMESTAMPTZ, -- the last of them, by the store's clock
    recebido TIMESTAMPTZ NOT NULL DEFAULT now(),
    PRIMARY KEY (loja, lote, linha)
);
CREATE INDEX relatorio_lojas_dia ON relatorio_lojas (dia, loja);
