ardour {
  ["type"] = "dsp",
  name = "Brassvelour Session Check Clicks",
  category = "Utility",
  license = "Brassvelour",
  author = "Brassvelour",
  description = [[Test input for check-ardour-session.sh: a decaying tone burst
  every half second (at 48 kHz) of the transport position, silence while the
  transport stands, so that two exports of the same range hear the same input]]
}

function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end

function dsp_run (ins, outs, n_samples)
  local rolling = Session:transport_rolling ()
  local pos = Session:transport_sample ()
  for c = 1, #outs do
    local a = outs[c]:array ()
    for i = 1, n_samples do
      local v = 0
      if rolling then
        local k = (pos + i - 1) % 24000
        if k < 960 then v = 0.5 * math.sin (k * 0.05 * c) * (1 - k / 960) end
      end
      a[i] = v
    end
  end
end
