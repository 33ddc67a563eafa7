-- The skin catalogue, with exactly the columns the application reads from /rest/v1/skins.
-- Anyone with the project's anonymous key may read the skins on offer, and nothing else.
create table if not exists public.skins (
    id text primary key,
    name text not null,
    display_name text not null,
    rarity text not null check (rarity in ('common', 'uncommon', 'rare', 'legendary', 'mythic')),
    idle_url text not null,
    tap_left_url text not null,
    tap_right_url text not null,
    tap_both_url text not null,
    is_active boolean not null default true,
    lootbox_eligible boolean,
    created_at timestamptz not null default now()
);

alter table public.skins enable row level security;
revoke all on public.skins from anon, authenticated;
grant select on public.skins to anon, authenticated;
drop policy if exists "active skins are public" on public.skins;
create policy "active skins are public" on public.skins for select to anon, authenticated using (is_active);
