ardour {
	["type"]    = "dsp",
	name        = "Tonmark Test Signal",
	category    = "Utility",
	license     = "MIT",
	author      = "Tonmark tests",
	description = [[The shared test signal of Tonmark's format tests (tests/support/reference_render.cpp), sample for sample, at the session's transport position; silence while the transport stands.]]
}

function dsp_params ()
	return { { ["type"] = "output", name = "Silent frames", min = 0, max = 16777216 } }
end

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local rate = 48000
local pitches = { 82.41, 110.0, 146.83, 196.0, 329.63, 659.26 }
local noise = 12345
local nextFrame = 0
-- Frames run while the transport stood, before it first rolled: the plug-in
-- after this processor ran as many, all silence. Shown on the output
-- control when it rolls.
local silent = 0
local told = false

function dsp_init (r)
	rate = r
end

-- The same arithmetic as the C++ signal, in the same order (Lua numbers are
-- doubles; the buffers take them as floats).
local function sample (i)
	local note = math.floor (rate * 0.35)
	local n = i // note
	local t = i % note
	local f = pitches[n % 6 + 1]
	local time = t / rate
	local v = 0.0
	if n % 7 ~= 6 then
		local env = math.exp (-time * 6.0)
		for h = 1, 4 do
			v = v + math.sin (2.0 * 3.14159265358979 * f * h * time) * env / h
		end
		v = v * 0.35
	end
	noise = (noise * 1664525 + 1013904223) & 0xFFFFFFFF
	local hiss = ((noise >> 8) / 16777216.0 - 0.5) * 1e-3
	if n % 11 == 10 and t < note // 4 then v = v * 2.5 end
	return v + hiss, 0.8 * v - hiss
end

function dsp_run (ins, outs, n_samples)
	local l = outs[1]:array ()
	local r = outs[2]:array ()
	local rolling = Session:transport_rolling ()
	local pos = Session:transport_sample ()
	if not rolling and not told then silent = silent + n_samples end
	if rolling and not told then
		told = true
		CtrlPorts:array ()[1] = silent
	end
	if rolling and pos ~= nextFrame then
		-- A new start: the signal starts again from its first frame.
		noise = 12345
		for i = 0, pos - 1 do sample (i) end
	end
	for s = 1, n_samples do
		if rolling then
			l[s], r[s] = sample (pos + s - 1)
		else
			l[s], r[s] = 0.0, 0.0
		end
	end
	if rolling then nextFrame = pos + n_samples else nextFrame = -1 end
end
