/* Till base schema (placeholder until the full base schema lands). */
CREATE TABLE VERSAO (VERSAO INTEGER NOT NULL);
COMMIT;
