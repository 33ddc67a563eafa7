-- Bonk codes: no client role can read or change them; they are redeemed only through
-- redeem_bonk_code, which the edge function calls with the database connection it is given.
create table if not exists public.bonk_codes (
    code text primary key check (code ~ '^FLUMB-[A-Z2-9]{4}-[A-Z2-9]{4}$'),
    tier integer not null check (tier between 1 and 3),
    created_at timestamptz not null default now(),
    redeemed_at timestamptz
);
alter table public.bonk_codes enable row level security;
revoke all on public.bonk_codes from public, anon, authenticated;

-- Failed redemptions per client, for the rate limit (10 failures in 10 minutes).
create table if not exists public.bonk_code_failures (
    client text not null,
    failed_at timestamptz not null default now()
);
create index if not exists bonk_code_failures_client on public.bonk_code_failures (client, failed_at);
alter table public.bonk_code_failures enable row level security;
revoke all on public.bonk_code_failures from public, anon, authenticated;

-- Whether a client has failed too often lately to try again now.
create or replace function public.bonk_code_client_blocked(p_client text, p_failure_limit integer default 10)
returns boolean
language sql
stable
security definer
set search_path = public, pg_temp
as $$
    select count(*) >= p_failure_limit from bonk_code_failures
    where client = p_client and failed_at > now() - interval '10 minutes'
$$;

-- One redemption, atomically: the first caller of a code marks it and gets its tier; every other
-- concurrent caller sees it redeemed. Answers 'redeemed' (with the tier), 'not_found',
-- 'already_redeemed' or 'rate_limited'.
create or replace function public.redeem_bonk_code(p_code text, p_client text, p_failure_limit integer default 10,
    out outcome text, out tier integer)
language plpgsql
security definer
set search_path = public, pg_temp
as $$
begin
    tier := null;
    if bonk_code_client_blocked(p_client, p_failure_limit) then
        outcome := 'rate_limited';
        return;
    end if;
    update bonk_codes set redeemed_at = now()
    where code = p_code and redeemed_at is null
    returning bonk_codes.tier into tier;
    if found then
        outcome := 'redeemed';
        return;
    end if;
    if exists (select 1 from bonk_codes where code = p_code) then
        outcome := 'already_redeemed';
    else
        outcome := 'not_found';
    end if;
    insert into bonk_code_failures (client) values (p_client);
    delete from bonk_code_failures where failed_at < now() - interval '1 day';
end;
$$;

-- A failure that never reaches the function (a malformed request) counts too.
create or replace function public.record_bonk_code_failure(p_client text)
returns void
language sql
security definer
set search_path = public, pg_temp
as $$ insert into bonk_code_failures (client) values (p_client) $$;

revoke all on function public.bonk_code_client_blocked(text, integer) from public, anon, authenticated;
revoke all on function public.redeem_bonk_code(text, text, integer) from public, anon, authenticated;
revoke all on function public.record_bonk_code_failure(text) from public, anon, authenticated;
grant execute on function public.bonk_code_client_blocked(text, integer) to service_role;
grant execute on function public.redeem_bonk_code(text, text, integer) to service_role;
grant execute on function public.record_bonk_code_failure(text) to service_role;
