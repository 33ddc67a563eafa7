-- The public bucket the frames live in: skins/<skin id>/<frame>.png, as the local backend serves
-- them. Only on a hosted project, which has the storage schema.
do $$
begin
    if exists (select 1 from pg_namespace where nspname = 'storage') then
        insert into storage.buckets (id, name, public) values ('skins', 'skins', true)
        on conflict (id) do update set public = true;
    end if;
end
$$;
