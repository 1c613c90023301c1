-- A chain's catalogue on one PostgreSQL server (15 or later), run once by a
-- superuser with psql 15 or later:
--   psql -h SERVIDOR -U postgres -d postgres -v ON_ERROR_STOP=1 -f lumicador-rede.sql
-- The two roles' passwords are asked for, or read from the environment
-- (LUMICADOR_SENHA_MATRIZ, LUMICADOR_SENHA_LOJA); never from the command line,
-- where every user of the machine sees them in the process list.
-- Makes the database lumicador, the head office's role matriz (which owns
-- the schema catalogo, where the importer writes) and the stores' role loja
-- (which may only read it, now and after every import). Both log in with a
-- password (scram-sha-256) kept in their ~/.pgpass, never in a URL.

\getenv senha_matriz LUMICADOR_SENHA_MATRIZ
\if :{?senha_matriz}
\else
\prompt 'Senha do papel matriz (a matriz importa com ela): ' senha_matriz
\endif
\getenv senha_loja LUMICADOR_SENHA_LOJA
\if :{?senha_loja}
\else
\prompt 'Senha do papel loja (as lojas leem com ela): ' senha_loja
\endif

CREATE ROLE matriz LOGIN PASSWORD :'senha_matriz';
CREATE ROLE loja LOGIN PASSWORD :'senha_loja';
CREATE DATABASE lumicador;
REVOKE ALL ON DATABASE lumicador FROM PUBLIC;
GRANT CONNECT ON DATABASE lumicador TO matriz, loja;

-- Every catalogue lookup is short: the server ends one that runs past 2.5 s
-- (the program gives up at the same time on its side), and a store's session
-- cannot write. Set on the role, these hold through a pooler in any mode.
ALTER ROLE loja SET statement_timeout = '2500ms';
ALTER ROLE loja SET default_transaction_read_only = on;
ALTER ROLE loja SET idle_in_transaction_session_timeout = '10s';

\connect lumicador
REVOKE ALL ON SCHEMA public FROM PUBLIC;
CREATE SCHEMA catalogo AUTHORIZATION matriz;
GRANT USAGE ON SCHEMA catalogo TO loja;
ALTER ROLE matriz IN DATABASE lumicador SET search_path = catalogo;
ALTER ROLE loja IN DATABASE lumicador SET search_path = catalogo;
-- Each import makes a new table: the stores may read every one matriz makes.
ALTER DEFAULT PRIVILEGES FOR ROLE matriz IN SCHEMA catalogo GRANT SELECT ON TABLES TO loja;

-- What the stores report (relatorio-rede = sim): a table of matriz's that the
-- stores add batches to through one function, each only for its own store,
-- never reading or changing it; the files beside this one.
\ir relatorio-lojas-matriz.sql
