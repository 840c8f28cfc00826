"""quenbrix: a Markdown notes workspace. The native core lives in quenbrix._core."""
