-- The stores' report in a chain's database (schema catalogo), owned by the
-- head office's role matriz; the stores' role loja (and every per-store login
-- in it) may only call relatorio_enviar. Part of lumicador-rede.sql; run alone
-- by a superuser, it moves a database made before lojas_logins to this form,
-- keeping every row:
--   psql -h SERVIDOR -U postgres -d lumicador -v ON_ERROR_STOP=1 -f relatorio-lojas-matriz.sql
SET search_path = catalogo;
\ir relatorio-lojas.sql
ALTER TABLE relatorio_lojas OWNER TO matriz;
ALTER TABLE relatorio_lojas_dias OWNER TO matriz;
ALTER TABLE lojas_logins OWNER TO matriz;
ALTER FUNCTION relatorio_enviar(TEXT, TEXT, JSONB) OWNER TO matriz;
ALTER FUNCTION relatorio_lojas_somar() OWNER TO matriz;
REVOKE ALL ON relatorio_lojas, relatorio_lojas_dias, lojas_logins FROM loja;
GRANT EXECUTE ON FUNCTION relatorio_enviar(TEXT, TEXT, JSONB) TO loja;
RESET search_path;
