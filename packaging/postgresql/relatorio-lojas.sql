-- What the stores report to the head office (relatorio-rede = sim): one row
-- for each figure, under the store's code and the id of the batch it came
-- in; a batch sent twice is kept once. Read by
--   lumicador-catalogo relatorio --rede postgresql://matriz@SERVIDOR/lumicador
-- The stores have no right on the table: they call relatorio_enviar, which
-- takes a batch only for a store their login is listed for in lojas_logins,
-- and only values a store's program sends.
--
-- Run in the schema of the catalogue (lumicador-rede.sql does it). Run again
-- on a database made before lojas_logins, it keeps every row and moves it to
-- this form: then list each store's login in lojas_logins.
CREATE TABLE IF NOT EXISTS relatorio_lojas (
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
CREATE INDEX IF NOT EXISTS relatorio_lojas_dia ON relatorio_lojas (dia, loja);
CREATE INDEX IF NOT EXISTS relatorio_lojas_recebido ON relatorio_lojas (loja, recebido);
-- Once the report's, which now reads the daily sums.
DROP INDEX IF EXISTS relatorio_lojas_figuras;

-- The same figures summed by store, day, kind, terminal and code, for the
-- head office's report to read (a store's day is hundreds of batches, each
-- with its rows): kept by the triggers below whatever writes the table, and
-- made from its rows when this script first finds it missing.
DO $$
BEGIN
    IF to_regclass('relatorio_lojas_dias') IS NULL THEN
        CREATE TABLE relatorio_lojas_dias (
            loja TEXT NOT NULL,
            dia DATE NOT NULL,
            tipo TEXT NOT NULL,
            terminal INTEGER,
            codigo TEXT,
            quantidade BIGINT NOT NULL,
            momento TIMESTAMPTZ,
            UNIQUE NULLS NOT DISTINCT (loja, dia, tipo, terminal, codigo)
        );
        INSERT INTO relatorio_lojas_dias
        SELECT loja, dia, tipo, terminal, codigo, sum(quantidade), max(momento)
        FROM relatorio_lojas GROUP BY loja, dia, tipo, terminal, codigo;
    END IF;
END
$$;
-- The report's figures but the codes (a few rows a store's day, where the
-- codes are most of the table), read from the index alone.
CREATE INDEX IF NOT EXISTS relatorio_lojas_dias_figuras ON relatorio_lojas_dias (loja, dia, tipo, terminal)
    INCLUDE (quantidade, momento) WHERE tipo <> 'codigo';

-- Rows added are added to their day's sums; a store's day whose rows were
-- removed or changed is summed again from what is left.
CREATE OR REPLACE FUNCTION relatorio_lojas_somar() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    lojas TEXT[];
    dias DATE[];
BEGIN
    IF TG_OP = 'TRUNCATE' THEN
        TRUNCATE relatorio_lojas_dias;
        RETURN NULL;
    ELSIF TG_OP = 'INSERT' THEN
        INSERT INTO relatorio_lojas_dias AS d
        SELECT loja, dia, tipo, terminal, codigo, sum(quantidade), max(momento)
        FROM novas GROUP BY loja, dia, tipo, terminal, codigo
        ON CONFLICT (loja, dia, tipo, terminal, codigo) DO UPDATE
            SET quantidade = d.quantidade + excluded.quantidade,
                momento = greatest(d.momento, excluded.momento);
        RETURN NULL;
    ELSIF TG_OP = 'DELETE' THEN
        SELECT array_agg(loja), array_agg(dia) INTO lojas, dias FROM (SELECT DISTINCT loja, dia FROM antigas) m;
    ELSE
        SELECT array_agg(loja), array_agg(dia) INTO lojas, dias
        FROM (SELECT loja, dia FROM antigas UNION SELECT loja, dia FROM novas) m;
    END IF;
    DELETE FROM relatorio_lojas_dias d USING unnest(lojas, dias) AS m(loja, dia)
    WHERE d.loja = m.loja AND d.dia = m.dia;
    INSERT INTO relatorio_lojas_dias
    SELECT r.loja, r.dia, r.tipo, r.terminal, r.codigo, sum(r.quantidade), max(r.momento)
    FROM relatorio_lojas r JOIN unnest(lojas, dias) AS m(loja, dia) ON r.loja = m.loja AND r.dia = m.dia
    GROUP BY r.loja, r.dia, r.tipo, r.terminal, r.codigo;
    RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER relatorio_lojas_somar_novas AFTER INSERT ON relatorio_lojas
    REFERENCING NEW TABLE AS novas FOR EACH STATEMENT EXECUTE FUNCTION relatorio_lojas_somar();
CREATE OR REPLACE TRIGGER relatorio_lojas_somar_mudadas AFTER UPDATE ON relatorio_lojas
    REFERENCING OLD TABLE AS antigas NEW TABLE AS novas FOR EACH STATEMENT EXECUTE FUNCTION relatorio_lojas_somar();
CREATE OR REPLACE TRIGGER relatorio_lojas_somar_removidas AFTER DELETE ON relatorio_lojas
    REFERENCING OLD TABLE AS antigas FOR EACH STATEMENT EXECUTE FUNCTION relatorio_lojas_somar();
CREATE OR REPLACE TRIGGER relatorio_lojas_somar_esvaziada AFTER TRUNCATE ON relatorio_lojas
    FOR EACH STATEMENT EXECUTE FUNCTION relatorio_lojas_somar();

-- The stores each login may report for, kept by the head office: one row a
-- store's login (INSERT INTO lojas_logins VALUES ('loja7', '7')).
CREATE TABLE IF NOT EXISTS lojas_logins (
    login NAME NOT NULL,
    loja TEXT NOT NULL CHECK (loja ~ '^[A-Za-z0-9_-]{1,20}$'),
    PRIMARY KEY (login, loja)
);

-- One batch of one store: refused whole when the login is not that store's,
-- or when any value is none a store's program sends (a terminal but 0 or 1, a
-- code but 1 to 14 digits, a count below 0 or past a million, an endless
-- moment, more than 5000 rows); rows of a day more than two days from the
-- server's, or of a moment as far, are left out (an outage that long loses
-- them, a forger writes no history). A store adds at most 200000 rows a day.
-- Returns the rows kept.
CREATE OR REPLACE FUNCTION relatorio_enviar(p_loja TEXT, p_lote TEXT, p_linhas JSONB) RETURNS INTEGER
LANGUAGE plpgsql SECURITY DEFINER AS $$
DECLARE
    kept INTEGER;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM lojas_logins WHERE login = session_user AND loja = p_loja) THEN
        RAISE EXCEPTION 'o login % não manda relatório pela loja %', session_user, p_loja
            USING ERRCODE = 'insufficient_privilege',
                  HINT = 'A matriz cadastra cada login de loja em lojas_logins.';
    END IF;
    IF p_lote !~ '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
       OR jsonb_typeof(p_linhas) IS DISTINCT FROM 'array'
       OR jsonb_array_length(p_linhas) NOT BETWEEN 1 AND 5000
       OR EXISTS (SELECT 1 FROM jsonb_to_recordset(p_linhas)
                      AS r(linha INTEGER, tipo TEXT, dia DATE, terminal INTEGER, codigo TEXT, quantidade BIGINT,
                           momento TIMESTAMPTZ)
                  WHERE (r.linha BETWEEN 1 AND 5000
                         AND r.dia IS NOT NULL
                         AND r.quantidade BETWEEN 0 AND 1000000
                         AND (r.momento IS NULL OR isfinite(r.momento))
                         AND CASE r.tipo
                                 WHEN 'batimento' THEN r.terminal IS NULL AND r.codigo IS NULL
                                 WHEN 'codigo' THEN r.terminal IS NULL AND (r.codigo ~ '^[0-9]{1,14}$' OR r.codigo = '*')
                                 WHEN 'encontrados' THEN r.terminal IN (0, 1) AND r.codigo IS NULL
                                 WHEN 'nao_cadastrados' THEN r.terminal IN (0, 1) AND r.codigo IS NULL
                                 WHEN 'indisponiveis' THEN r.terminal IN (0, 1) AND r.codigo IS NULL
                                 ELSE false
                             END) IS NOT TRUE) THEN
        RAISE EXCEPTION 'lote % da loja % recusado: traz valores que o Lumicador não manda', p_lote, p_loja
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF (SELECT count(*) FROM relatorio_lojas WHERE loja = p_loja AND recebido > now() - interval '1 day')
       + jsonb_array_length(p_linhas) > 200000 THEN
        RAISE EXCEPTION 'a loja % já mandou o máximo de linhas de relatório de um dia', p_loja
            USING ERRCODE = 'program_limit_exceeded';
    END IF;
    INSERT INTO relatorio_lojas (loja, lote, linha, tipo, dia, terminal, codigo, quantidade, momento)
    SELECT p_loja, p_lote, r.linha, r.tipo, r.dia, r.terminal, r.codigo, r.quantidade, r.momento
    FROM jsonb_to_recordset(p_linhas)
        AS r(linha INTEGER, tipo TEXT, dia DATE, terminal INTEGER, codigo TEXT, quantidade BIGINT, momento TIMESTAMPTZ)
    WHERE r.dia BETWEEN current_date - 2 AND current_date + 2
      AND (r.momento IS NULL OR r.momento BETWEEN now() - interval '3 days' AND now() + interval '1 day')
    ON CONFLICT DO NOTHING;
    GET DIAGNOSTICS kept = ROW_COUNT;
    RETURN kept;
END
$$;
-- Its names are found where it was made, never in a caller's own schema.
DO $$
BEGIN
    EXECUTE format('ALTER FUNCTION relatorio_enviar(TEXT, TEXT, JSONB) SET search_path = %I, pg_temp',
                   current_schema());
    EXECUTE format('ALTER FUNCTION relatorio_lojas_somar() SET search_path = %I, pg_temp', current_schema());
END
$$;
REVOKE ALL ON FUNCTION relatorio_enviar(TEXT, TEXT, JSONB) FROM PUBLIC;
